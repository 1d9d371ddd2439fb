#include "main/basTwSnipMain.h"

#include "platform/runtime/ErrorPrompt.h"

namespace tw::basTwSnipMain {

namespace {

const QString kIniFile = QStringLiteral("VB.INI");
const QString kProgId = QStringLiteral("twSnipvault32.twSnip");
const QString kAbsent = QStringLiteral("NotFound");

QString successText()
{
    return productTitle() + QStringLiteral(" was succesfully registerd as VB4 Addin") +
           QStringLiteral("\r\nActivate it by Add-In Manager");
}

QString failureText(int errorNumber, const QString &errorDescription)
{
    return QStringLiteral("Error registering ") + productTitle() + QStringLiteral(" as VB4 Addin") +
           QStringLiteral("\r\nError: ") + QString::number(errorNumber) + QStringLiteral(" - ") +
           errorDescription;
}

} // namespace

std::int16_t RegAddIn(MessageBox &box, const ProfileFunctions &profile)
{
    const ErrorPrompt prompt(box, QStringLiteral("RegAddIn"), QStringLiteral("basTwSnipMain"));
    const QString section = QStringLiteral("Add-Ins32");

    QString buffer;
    if (!prompt.attempt([&] { buffer = QString(12, QChar(0)); }))
        return kNothingToDo;

    int copied = 0;
    if (!prompt.attempt([&] {
            const PrivateProfile::Copied read =
                profile.getString(section, kProgId, kAbsent, int(buffer.size()) + 1, kIniFile);
            buffer.replace(0, read.count, read.text);
            copied = read.count;
        }))
        return kNothingToDo;

    bool absent = false;
    if (!prompt.attempt([&] { absent = QStringView(buffer).left(copied) == kAbsent; }))
        return kNothingToDo;
    if (!absent)
        return kNothingToDo;

    int written = 0;
    if (!prompt.attempt([&] { written = profile.writeString(section, kProgId, u"0", kIniFile); }))
        return kNothingToDo;
    return written == 1 ? kRegistered : kRegisterFailed;
}

void Main(MessageBox &box, const ProfileFunctions &profile)
{
    switch (RegAddIn(box, profile)) {
    case kRegistered:
        box.show(successText(), MsgStyle::Information, productTitle());
        break;
    case kRegisterFailed:
        // The write reports its failure by its result and raises nothing, and an error that
        // RegAddIn's prompt handled is cleared when it returns: the current error is none.
        box.show(failureText(0, QString()), MsgStyle::Critical, productTitle());
        break;
    default:
        break;
    }
}

} // namespace tw::basTwSnipMain
