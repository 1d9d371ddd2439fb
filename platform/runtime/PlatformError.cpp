#include "platform/runtime/PlatformError.h"

#include <new>
#include <utility>

namespace tw {

PlatformError::PlatformError(int number) : PlatformError(number, standardDescription(number)) {}

PlatformError::PlatformError(int number, QString description)
    : m_number(number), m_description(std::move(description)),
      m_what(QStringLiteral("Err %1 - %2").arg(number).arg(m_description).toUtf8())
{}

PlatformError PlatformError::from(const std::exception_ptr &exception) noexcept
{
    try {
        if (exception)
            std::rethrow_exception(exception);
    } catch (const PlatformError &error) {
        return error;
    } catch (const std::bad_alloc &) {
        return PlatformError(Err::OutOfMemory);
    } catch (const std::exception &error) {
        const QString text = QString::fromLocal8Bit(error.what());
        return text.isEmpty() ? PlatformError(Err::InternalError)
                              : PlatformError(Err::InternalError, text);
    } catch (...) {
    }
    return PlatformError(Err::InternalError);
}

QString PlatformError::standardDescription(int number)
{
    switch (number) {
    case 3:
        return QStringLiteral("Return without GoSub");
    case 5:
        return QStringLiteral("Invalid procedure call or argument");
    case 6:
        return QStringLiteral("Overflow");
    case 7:
        return QStringLiteral("Out of memory");
    case 9:
        return QStringLiteral("Subscript out of range");
    case 11:
        return QStringLiteral("Division by zero");
    case 13:
        return QStringLiteral("Type mismatch");
    case 51:
        return QStringLiteral("Internal error");
    case 52:
        return QStringLiteral("Bad file name or number");
    case 53:
        return QStringLiteral("File not found");
    case 55:
        return QStringLiteral("File already open");
    case 57:
        return QStringLiteral("Device I/O error");
    case 58:
        return QStringLiteral("File already exists");
    case 61:
        return QStringLiteral("Disk full");
    case 62:
        return QStringLiteral("Input past end of file");
    case 67:
        return QStringLiteral("Too many files");
    case 68:
        return QStringLiteral("Device unavailable");
    case 70:
        return QStringLiteral("Permission denied");
    case 71:
        return QStringLiteral("Disk not ready");
    case 75:
        return QStringLiteral("Path/File access error");
    case 76:
        return QStringLiteral("Path not found");
    case 91:
        return QStringLiteral("Object variable or With block variable not set");
    case 94:
        return QStringLiteral("Invalid use of Null");
    case 321:
        return QStringLiteral("Invalid file format");
    case 364:
        return QStringLiteral("Object was unloaded");
    case 380:
        return QStringLiteral("Invalid property value");
    case 400:
        return QStringLiteral("Form already displayed; can't show modally");
    case 429:
        return QStringLiteral("ActiveX component can't create object");
    case 438:
        return QStringLiteral("Object doesn't support this property or method");
    case 440:
        return QStringLiteral("Automation error");
    case 448:
        return QStringLiteral("Named argument not found");
    case 449:
        return QStringLiteral("Argument not optional");
    case 450:
        return QStringLiteral("Wrong number of arguments or invalid property assignment");
    case 457:
        return QStringLiteral("This key is already associated with an element of this collection");
    case 458:
        return QStringLiteral("Variable uses an Automation type not supported in Visual Basic");
    case 462:
        return QStringLiteral("The remote server machine does not exist or is unavailable");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

} // namespace tw
