#pragma once

#include "platform/dialogs/FormServices.h"
#include "platform/dialogs/TwipsScale.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tw {

class FormWindow;
class PlatformError;

// Why a form is asked to close, as the QueryUnload event reports it.
namespace UnloadMode {
inline constexpr int FormControlMenu = 0; // the close box or Close in the window menu
inline constexpr int FormCode = 1;        // the program unloads it
inline constexpr int AppWindows = 2;      // the session ends
inline constexpr int AppTaskManager = 3;  // the task manager ends the program
} // namespace UnloadMode

// The runtime's error when a visible form is shown modally.
inline constexpr int kFormAlreadyDisplayed = 400;

// A form of the dialog runtime. The C++ object is the form's instance: its member variables
// (the form-level variables) live from Initialize to Terminate. The window with its controls
// exists only while the form is loaded; every load builds it afresh from createControls.
//
// Create instances with makeForm<T>() (or through FormInstances): Initialize runs once the
// object is complete, Terminate when the last reference goes.
class Form : public std::enable_shared_from_this<Form>
{
public:
    Form(const FormServices &services, QString name);
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;
    virtual ~Form();

    const QString &name() const { return m_name; }
    const FormServices &services() const { return m_services; }

    // Builds the window and runs Load; nothing when loaded already.
    void load();
    // QueryUnload (reason FormCode), Unload, then the window goes; false when a handler
    // cancelled. No effect when not loaded.
    bool unload();
    // Hides the window (loading it first when needed) and ends the innermost modal show.
    void hide();
    // Loads when needed, shows the window modally and returns when it is hidden or unloaded.
    // A loaded, hidden instance is shown again without a new load. Raises 400 when the window
    // is visible and 364 when the load unloaded the form.
    void showModal();

    bool isLoaded() const { return m_window != nullptr; }
    bool isVisible() const;

    // Properties of the loaded window. As in the runtime, using them loads the form.
    FormWindow &window();
    QString caption();
    void setCaption(const QString &caption);
    int helpContextId();
    void setHelpContextId(int context);
    TwipsPoint position(); // the outer frame on the screen
    void move(const TwipsPoint &position);
    TwipsSize size(); // the outer frame
    // Activates the visible form; the focus goes to its focused control, else to the first one
    // in tab order. Error 5 when the form is not visible.
    void setFocus();

    // Runs a handler of an event that the user caused (a click, a key, the close box): an error
    // it raises is reported as the runtime reports an unhandled error, and the dialog goes on.
    void raiseEvent(const std::function<void()> &handler) noexcept;

    // Instance life, driven by the owner (makeForm's deleter).
    void initialize();
    void terminate() noexcept;

protected:
    // Creates the controls of a fresh window, as the form was designed.
    virtual void createControls(FormWindow &window) = 0;

    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    // Setting cancel to a non-zero value keeps the form loaded.
    virtual void Form_QueryUnload(std::int16_t &cancel, int unloadMode);
    virtual void Form_Unload(std::int16_t &cancel);
    virtual void Form_Terminate() {}

private:
    friend class FormWindow;
    struct ModalLevel;

    bool unloadFor(int unloadMode);
    void retireWindow();
    void activate();
    void windowHidden();
    void reportUnhandled(const PlatformError &error) noexcept;

    FormServices m_services;
    QString m_name;
    std::unique_ptr<FormWindow> m_window;
    // Windows of past loads wait for the event loop to delete them (they may be inside one of
    // their own handlers); the form deletes whatever is left when it goes.
    std::vector<QPointer<FormWindow>> m_retired;
    std::vector<ModalLevel *> m_modalLevels;
    bool m_loading = false;
    bool m_unloading = false;
    bool m_initialized = false;
    bool m_terminated = false;
};

// Creates a form instance whose Initialize has run and whose Terminate runs when the last
// reference goes.
template <typename T, typename... Args> std::shared_ptr<T> makeForm(Args &&...args)
{
    std::shared_ptr<T> form(new T(std::forward<Args>(args)...), [](T *instance) {
        instance->terminate();
        delete instance;
    });
    form->initialize();
    return form;
}

} // namespace tw
