#pragma once

#include "platform/automation/Dispatch.h"

#include <QString>

#include <memory>

namespace tw::host {

// Where the IDE gets add-in objects from. In-process through the class registry today; an
// out-of-process proxy can take its place.
class AddinFactory
{
public:
    virtual ~AddinFactory() = default;

    // A new object of the class `progId`; raises PlatformError (429 when no class has the
    // ProgID).
    virtual std::shared_ptr<DispatchObject> create(const QString &progId) = 0;

protected:
    AddinFactory() = default;
    AddinFactory(const AddinFactory &) = default;
    AddinFactory &operator=(const AddinFactory &) = default;
};

} // namespace tw::host
