#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tw::host::test {

// The file's bytes exactly; a marker when it cannot be read.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

// A form as Visual Basic 4 writes it: description, attributes, then the code.
inline QByteArray formHeader()
{
    return QByteArrayLiteral("VERSION 4.00\r\n"
                             "Begin VB.Form Form1 \r\n"
                             "   Caption         =   \"Form1\"\r\n"
                             "   BeginProperty Font \r\n"
                             "      name            =   \"MS Sans Serif\"\r\n"
                             "   EndProperty\r\n"
                             "   Begin VB.CommandButton Command1 \r\n"
                             "      Caption         =   \"End\"\r\n"
                             "   End\r\n"
                             "End\r\n"
                             "Attribute VB_Name = \"Form1\"\r\n"
                             "Attribute VB_Creatable = False\r\n");
}

} // namespace tw::host::test
