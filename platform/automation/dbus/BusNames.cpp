/*
 * Checks D-Bus names by cutting them at their separators and testing each piece against the ASCII
 * letters, digits and underscore. The public functions differ only in the separator and in two
 * switches, which allow a leading digit or a hyphen. All of them end in isElement, which refuses
 * an empty piece.
 */
#include "platform/automation/dbus/BusNames.h"

#include <QStringList>

namespace tw {

namespace {

constexpr qsizetype maxNameLength = 255;

bool isNameChar(QChar c, bool hyphenAllowed)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || (hyphenAllowed && c == u'-');
}

bool isElement(const QString &element, bool digitFirstAllowed, bool hyphenAllowed)
{
    if (element.isEmpty() || (!digitFirstAllowed && element.front().isDigit()))
        return false;
    for (QChar c : element) {
        if (!isNameChar(c, hyphenAllowed))
            return false;
    }
    return true;
}

bool isDottedName(const QString &name, bool digitFirstAllowed, bool hyphenAllowed)
{
    if (name.isEmpty() || name.size() > maxNameLength)
        return false;
    // split keeps empty pieces, so "a..b" gives "a", "" and "b" and fails on the middle one.
    const QStringList elements = name.split(u'.');
    if (elements.size() < 2)
        return false;
    for (const QString &element : elements) {
        if (!isElement(element, digitFirstAllowed, hyphenAllowed))
            return false;
    }
    return true;
}

} // namespace

bool isValidObjectPath(const QString &path)
{
    if (path == u"/")
        return true;
    // The root was accepted above, so any other trailing slash would leave an empty last element.
    if (!path.startsWith(u'/') || path.endsWith(u'/'))
        return false;
    const QStringList elements = path.mid(1).split(u'/');
    for (const QString &element : elements) {
        if (!isElement(element, true, false))
            return false;
    }
    return true;
}

bool isValidBusName(const QString &name)
{
    // The elements of a unique name may start with a digit: ":1.42" is tested as "1" and "42".
    if (name.startsWith(u':'))
        return isDottedName(name.mid(1), true, true);
    return isDottedName(name, false, true);
}

bool isValidInterfaceName(const QString &name)
{
    return isDottedName(name, false, false);
}

bool isValidMemberName(const QString &name)
{
    return name.size() <= maxNameLength && isElement(name, false, false);
}

} // namespace tw
