#pragma once

#include "platform/ide/VbIde.h"

#include <cstdint>
#include <memory>

namespace tw {

class twSnip;
struct AddinServices;

// The handler behind one line of the add-in's submenu: a click opens the dialog of its item code
// and discards the dialog's instance once it has been closed.
class CAddinMenuInterface final : public vbide::MenuEventSink
{
public:
    explicit CAddinMenuInterface(AddinServices &services) : m_services(services) {}

    void Init(std::int16_t vnItemCOde, std::shared_ptr<twSnip> rAppClass);
    void AfterClick() override;

    std::int16_t itemCode() const { return nItemCode; }

private:
    AddinServices &m_services;
    std::int16_t nItemCode = 0;
    std::shared_ptr<twSnip> rConnect;
};

} // namespace tw
