#pragma once

#include "platform/profile/PrivateProfile.h"
#include "platform/runtime/MessageBox.h"

#include <cstdint>
#include <functional>

namespace tw::basTwSnipMain {

// Results of RegAddIn.
inline constexpr std::int16_t kRegistered = 0;     // the line was missing and has been written
inline constexpr std::int16_t kRegisterFailed = 1; // the line was missing and writing it failed
inline constexpr std::int16_t kNothingToDo = 2;    // the line exists, or the user gave up

// The profile functions that RegAddIn calls; tests put failing ones in their place.
struct ProfileFunctions
{
    std::function<PrivateProfile::Copied(QStringView, QStringView, QStringView, int,
                                         const QString &)>
        getString = &PrivateProfile::getString;
    std::function<int(QStringView, QStringView, QStringView, const QString &)> writeString =
        &PrivateProfile::writeString;
};

// Makes sure that VB.INI lists the add-in in [Add-Ins32] and returns one of the codes above.
// Errors go to the routine's prompt, where Retry runs the failed step again; after Abort or
// Ignore it returns kNothingToDo, as the prompt has told the user already.
std::int16_t RegAddIn(MessageBox &box, const ProfileFunctions &profile = {});

// The start routine: registers the add-in and tells the user when it had to add the line.
void Main(MessageBox &box, const ProfileFunctions &profile = {});

} // namespace tw::basTwSnipMain
