Attribute VB_Name = "basConst"
﻿Public Enum Farbe
    Rot = 1
End Enum
Global Const MAX_ROWS = 100