#pragma once

#include <QString>

#include <exception>

namespace tw {

// The runtime's standard error numbers. Database engine errors live with the engine.
namespace Err {
inline constexpr int InvalidCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;
inline constexpr int InternalError = 51;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int DiskFull = 61;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccess = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int ObjectNotSet = 91;
inline constexpr int InvalidUseOfNull = 94;
inline constexpr int InvalidFileFormat = 321;
inline constexpr int ObjectUnloaded = 364;
inline constexpr int ObjectDoesNotSupport = 438;
inline constexpr int NamedArgumentNotFound = 448;
inline constexpr int WrongArgumentCount = 450;
inline constexpr int KeyAlreadyAssociated = 457;
inline constexpr int CannotCreateObject = 429;
inline constexpr int ArgumentNotOptional = 449;
inline constexpr int AutomationError = 440;
inline constexpr int RemoteServerUnavailable = 462;
} // namespace Err

// The error raised by runtime operations: a number and a description, as the
// runtime's error object carries them. Thrown by value, caught by const reference.
class PlatformError : public std::exception
{
public:
    // The standard description of `number` ("Application-defined or object-defined error" when
    // the number has none).
    explicit PlatformError(int number);
    PlatformError(int number, QString description);

    int number() const noexcept { return m_number; }
    const QString &description() const noexcept { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

    static QString standardDescription(int number);

    // Any exception as the error the user sees: a platform error as it is, running out of memory
    // as 7, any other C++ exception as 51 with its text. The one conversion every handler uses.
    static PlatformError from(const std::exception_ptr &exception) noexcept;

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

// Inside a catch block: the exception being handled, converted by PlatformError::from.
inline PlatformError caughtError() noexcept
{
    return PlatformError::from(std::current_exception());
}

} // namespace tw
