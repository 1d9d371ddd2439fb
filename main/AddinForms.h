#pragma once

#include "addin/AddinDialogs.h"

namespace tw {

class FormInstances;

// The add-in's dialogs as real forms: each command's Display on the form's default instance,
// which the program's FormInstances keeps until a caller destroys it.
class AddinForms final : public AddinDialogs
{
public:
    explicit AddinForms(FormInstances &forms) : m_forms(forms) {}

    void display(std::int16_t itemCode, const std::shared_ptr<twSnip> &connect) override;
    void destroy(std::int16_t itemCode) override;

private:
    FormInstances &m_forms;
};

} // namespace tw
