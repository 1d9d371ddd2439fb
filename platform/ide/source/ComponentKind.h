#pragma once

#include <QString>

#include <optional>

namespace tw::vbsource {

enum class ComponentKind { Module, Class, Form, UserControl, PropertyPage, UserDocument, Designer };

// The kind of a component file by its name's suffix, without regard to case: .bas, .cls, .frm,
// .ctl, .pag, .dob or .dsr; std::nullopt for any other file.
std::optional<ComponentKind> componentKindOfFile(const QString &fileName);

// Those suffixes as a message lists them: ".bas, .cls, .frm, .ctl, .pag, .dob, .dsr".
QString componentFileSuffixes();

} // namespace tw::vbsource
