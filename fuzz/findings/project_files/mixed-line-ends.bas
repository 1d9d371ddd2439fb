Option Explicit
Dim x
Sub A()
End Sub
