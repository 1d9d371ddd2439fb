#include "platform/dialogs/Form.h"

#include "platform/dialogs/FormWindow.h"
#include "platform/runtime/ErrorPrompt.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/MessageBox.h"
#include "platform/runtime/PlatformError.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QWindow>

#include <algorithm>

namespace tw {

struct Form::ModalLevel
{
    QEventLoop loop;
    bool ended = false;

    void end()
    {
        ended = true;
        loop.quit();
    }
};

Form::Form(const FormServices &services, QString name)
    : m_services(services), m_name(std::move(name))
{}

Form::~Form()
{
    if (m_window)
        m_window->detach();
    m_window.reset();
    for (const QPointer<FormWindow> &retired : m_retired)
        delete retired.data();
}

void Form::Form_QueryUnload(std::int16_t &, int) {}
void Form::Form_Unload(std::int16_t &) {}

void Form::initialize()
{
    Form_Initialize();
    m_initialized = true;
}

void Form::terminate() noexcept
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_window) {
        // The instance is going: its Unload may tidy up, but a cancel cannot keep it.
        ignoringErrors([this] {
            std::int16_t cancel = 0;
            Form_Unload(cancel);
        });
        if (m_window)
            retireWindow();
    }
    if (m_initialized)
        ignoringErrors([this] { Form_Terminate(); });
}

void Form::load()
{
    if (m_window || m_loading)
        return;
    m_loading = true;
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    std::erase_if(m_retired, [](const QPointer<FormWindow> &w) { return w.isNull(); });

    auto window = std::make_unique<FormWindow>(*this, TwipsScale::forScreen());
    window->setObjectName(m_name);
    createControls(*window);
    m_window = std::move(window);
    try {
        Form_Load();
    } catch (...) {
        // A load that failed leaves no half-built form behind; the next use loads afresh.
        if (m_window)
            retireWindow();
        throw;
    }
}

bool Form::unload()
{
    return unloadFor(UnloadMode::FormCode);
}

bool Form::unloadFor(int unloadMode)
{
    if (!m_window)
        return true;
    if (m_unloading)
        return false;
    const std::shared_ptr<Form> keepAlive = weak_from_this().lock();
    m_unloading = true;
    const auto done = qScopeGuard([this] { m_unloading = false; });

    std::int16_t cancel = 0;
    Form_QueryUnload(cancel, unloadMode);
    if (cancel != 0)
        return false;
    Form_Unload(cancel);
    if (cancel != 0)
        return false;
    if (m_window)
        retireWindow();
    return true;
}

void Form::retireWindow()
{
    FormWindow *window = m_window.release();
    window->detach();
    window->hide();
    for (ModalLevel *level : m_modalLevels)
        level->end();
    m_retired.emplace_back(window);
    window->deleteLater();
}

void Form::hide()
{
    load();
    if (m_window)
        m_window->hide();
}

void Form::windowHidden()
{
    const auto innermost = std::find_if(m_modalLevels.rbegin(), m_modalLevels.rend(),
                                        [](const ModalLevel *level) { return !level->ended; });
    if (innermost != m_modalLevels.rend())
        (*innermost)->end();
}

void Form::showModal()
{
    const std::shared_ptr<Form> keepAlive = weak_from_this().lock();
    load();
    if (!m_window)
        throw PlatformError(Err::ObjectUnloaded);
    if (m_window->isVisible())
        throw PlatformError(kFormAlreadyDisplayed);

    ModalLevel level;
    m_modalLevels.push_back(&level);
    const auto leave = qScopeGuard([this, &level] { std::erase(m_modalLevels, &level); });

    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->prepareToShow();
    m_window->show();
    activate();
    if (!level.ended)
        level.loop.exec(QEventLoop::DialogExec);
}

void Form::activate()
{
    raiseEvent([this] { Form_Activate(); });
}

bool Form::isVisible() const
{
    return m_window && m_window->isVisible();
}

FormWindow &Form::window()
{
    load();
    if (!m_window)
        throw PlatformError(Err::ObjectUnloaded);
    return *m_window;
}

QString Form::caption()
{
    return window().windowTitle();
}

void Form::setCaption(const QString &caption)
{
    window().setWindowTitle(caption);
}

int Form::helpContextId()
{
    return window().helpContextId();
}

void Form::setHelpContextId(int context)
{
    window().setHelpContextId(context);
}

TwipsPoint Form::position()
{
    FormWindow &w = window();
    return w.scale().toTwips(w.frameGeometry().topLeft());
}

void Form::move(const TwipsPoint &position)
{
    FormWindow &w = window();
    w.move(w.scale().toPixels(position));
}

TwipsSize Form::size()
{
    FormWindow &w = window();
    // Before the first show Qt knows no frame: the platform window tells its margins once it
    // exists, so a form centred at load is centred with its frame.
    w.winId();
    const QMargins frame =
        w.windowHandle() != nullptr ? w.windowHandle()->frameMargins() : QMargins();
    return w.scale().toTwips(w.geometry().size().grownBy(frame));
}

void Form::setFocus()
{
    if (!isVisible())
        throw PlatformError(Err::InvalidCall);
    m_window->activateWindow();
    if (QWidget *focused = m_window->focusWidget())
        focused->setFocus(Qt::ActiveWindowFocusReason);
    else
        m_window->focusFirstControl();
}

void Form::raiseEvent(const std::function<void()> &handler) noexcept
{
    const std::shared_ptr<Form> keepAlive = weak_from_this().lock();
    try {
        handler();
    } catch (...) {
        reportUnhandled(caughtError());
    }
}

void Form::reportUnhandled(const PlatformError &error) noexcept
{
    qCWarning(lcDialogs) << m_name << "unhandled error" << error.number() << error.description();
    try {
        m_services.messageBox.show(QStringLiteral("Run-time error '%1':\r\n\r\n%2")
                                       .arg(error.number())
                                       .arg(error.description()),
                                   MsgStyle::Critical);
    } catch (...) {
        qCWarning(lcDialogs) << "the error could not be shown";
    }
}

} // namespace tw
