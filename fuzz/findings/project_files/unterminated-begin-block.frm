VERSION 4.00
Begin VB.Form frmOrders 
   Caption         =   "Orders"
   ClientHeight    =   3195
   ClientLeft      =   1140
   ClientTop       =   1515
   ClientWidth     =   4680
   Height          =   3600
   Left     Attribute VB_Name = "basFormyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy       =   10yyyyyyyyyyyyyyy80yyyyyyyyyyyyyyyyyyyyyyyyyyyy
   LinkTopic       =   "Form1"
   ScaleHeight     = yyy  31