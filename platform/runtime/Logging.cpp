#include "platform/runtime/Logging.h"

namespace tw {
Q_LOGGING_CATEGORY(lcRuntime, "twsnip.runtime", QtWarningMsg)
Q_LOGGING_CATEGORY(lcProfile, "twsnip.profile", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDatabase, "twsnip.database", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDialogs, "twsnip.dialogs", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAddin, "twsnip.addin", QtWarningMsg)
} // namespace tw
