VERSION 4.00
Begin VB.Form frmOrders 
   Caption         =   "Orders"
   ClientHeight    =   3195
   ClientLeft      =   1140
   ClientTop       =   1515
   ClientWidth     =   4680
   Height          =   3600
   Left            =   1080
   LinkTopic       =   "Form1"
   ScaleHeight     =   3195
   ScaleWidth      =   4680
   Top             =   1170
   Width           =   4800
   Begin VB.ListBox lstOrders 
      Height          =   1815
      Left            =   240
      TabIndex        =   2
      Top             =   720
      Width           =   4215
   End
   Begin VB.CommandButton cmdAdd 
      Caption         =   "&Add"
      Default         =   -1  'True
      Height          =   375
      Left            =   3360
      TabIndex        =   1
      Top             =   2640
      Width           =   1095
   End
   Begin VB.TextBox txtItem 
      Height          =   285
      Left            =   240
      TabIndex        =   0
      Top             =   240
      Width           =   4215
   End
End
Attribute VB_Name = "frmOrders"
Attribute VB_Creatable = False
Attribute VB_Exposed = False
Option Explicit

Private mOrders As COrderList

Private Sub Form_Load()
    Set mOrders = New COrderList
End Sub

Private Sub cmdAdd_Click()
    If Len(txtItem.Text) = 0 Then Exit Sub
    mOrders.Add txtItem.Text
    lstOrders.AddItem FormatOrder(mOrders.Count, txtItem.Text)
    txtItem.Text = ""
End Sub
