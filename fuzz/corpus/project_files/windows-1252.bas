Attribute VB_Name = "basGröße"
Option Explicit
' Größe in Zoll
Public Type Maß
    Breite As Single
End Type
Private Declare Function GetTickCount Lib "kernel32" _
    () As Long

Function Fläche(m As Maß) As Single
End Function
