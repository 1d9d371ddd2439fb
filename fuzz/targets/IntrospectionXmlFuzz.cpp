// A type library as another process publishes it: the whole input, read as UTF-8, is an
// introspection document.
//
// Invariants: reading raises no error but 440 (a type library that is not such a document), and
// nothing but PlatformError; a document that reads can be written again by our own generator
// (which refuses, with 51, what D-Bus does not allow) and reads back as the same interfaces.

#include "FuzzCheck.h"

#include "platform/automation/dbus/TypeLibraryXml.h"
#include "platform/runtime/PlatformError.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

using namespace tw;

namespace {

QString describe(const std::vector<InterfaceInfo> &interfaces)
{
    QString text;
    for (const InterfaceInfo &info : interfaces) {
        text += QStringLiteral("interface \"%1\":").arg(fuzz::visible(info.name));
        for (const MemberInfo &member : info.members)
            text += QStringLiteral(" %1 \"%2\" (%3 parameters)")
                        .arg(kindName(member.kind), fuzz::visible(member.name))
                        .arg(member.parameters.size());
        text += u'\n';
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString xml =
        QString::fromUtf8(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    std::vector<InterfaceInfo> interfaces;
    try {
        interfaces = parseIntrospectionXml(xml);
    } catch (const PlatformError &error) {
        fuzz::check(error.number() == Err::AutomationError,
                    "a document that does not read raises 440, nothing else",
                    QStringLiteral("%1 %2").arg(error.number()).arg(error.description()));
        return 0;
    } catch (const std::exception &error) {
        fuzz::fail("reading raises only PlatformError", QString::fromLocal8Bit(error.what()));
    }

    QString written;
    try {
        written = introspectionXml(interfaces);
    } catch (const PlatformError &error) {
        fuzz::fail("what reads can be written again",
                   QStringLiteral("%1 %2\nread:\n%3")
                       .arg(error.number())
                       .arg(error.description(), describe(interfaces)));
    }
    std::vector<InterfaceInfo> reread;
    try {
        reread = parseIntrospectionXml(written);
    } catch (const PlatformError &error) {
        fuzz::fail("what our generator writes reads back",
                   QStringLiteral("%1 %2\nwritten:\n%3")
                       .arg(error.number())
                       .arg(error.description(), fuzz::visible(written, 2000)));
    }
    fuzz::check(
        reread == interfaces, "what reads reads back the same after writing",
        QStringLiteral("read:\n%1read back:\n%2").arg(describe(interfaces), describe(reread)));
    return 0;
}
