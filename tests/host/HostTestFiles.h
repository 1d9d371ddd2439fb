#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for Qt strings in this folder's tests (found by argument lookup).
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '{';
    for (const QString &text : texts)
        *os << " \"" << text.toStdString() << '"';
    *os << " }";
}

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
