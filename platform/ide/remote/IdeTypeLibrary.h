#pragma once

#include "platform/automation/Dispatch.h"

#include <QStringView>

#include <vector>

namespace tw::vbide {

// The names of the IDE's interfaces in the type library, one per interface of VbIde.h.
namespace IdeInterface {
inline constexpr QStringView Application = u"VBIDE.Application";
inline constexpr QStringView Menu = u"VBIDE.Menu";
inline constexpr QStringView MenuItems = u"VBIDE.MenuItems";
inline constexpr QStringView SubMenu = u"VBIDE.SubMenu";
inline constexpr QStringView MenuLine = u"VBIDE.MenuLine";
inline constexpr QStringView MenuEventSink = u"VBIDE.MenuEventSink";
inline constexpr QStringView Project = u"VBIDE.Project";
inline constexpr QStringView SelectedComponents = u"VBIDE.SelectedComponents";
inline constexpr QStringView Component = u"VBIDE.Component";
inline constexpr QStringView ActiveForm = u"VBIDE.ActiveForm";
inline constexpr QStringView MenuItem = u"VBIDE.MenuItem";
} // namespace IdeInterface

// The IDE's interfaces with their member slots in interface order: the one description that the
// dispatch tables of IdeDispatch are built from and that goes out as the type library.
const std::vector<InterfaceInfo> &ideTypeLibrary();

// The interface of that name, nullptr when the library has none.
const InterfaceInfo *ideInterface(QStringView name);

} // namespace tw::vbide
