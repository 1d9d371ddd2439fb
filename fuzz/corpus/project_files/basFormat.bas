Attribute VB_Name = "basFormat"
Option Explicit

' Text helpers shared by the forms of the sample project.
Public Const APP_NAME = "Sample"

Private Declare Function GetTickCount Lib "kernel32" () As Long

Public Function FormatOrder(ByVal nNumber As Long, ByVal sItem As String) As String
    FormatOrder = Format$(nNumber, "000") & "  " & sItem
End Function
