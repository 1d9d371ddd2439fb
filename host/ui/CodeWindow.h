#pragma once

#include <QPlainTextEdit>

#include <memory>

namespace tw::vbsource {
class SourceComponent;
}

namespace tw::host {

// The code window of a component: edits the component's code document in a fixed-width font
// with Visual Basic colouring. Ctrl+V pastes the clipboard's text.
class CodeWindow final : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CodeWindow(std::shared_ptr<vbsource::SourceComponent> component,
                        QWidget *parent = nullptr);
    ~CodeWindow() override;

    const std::shared_ptr<vbsource::SourceComponent> &component() const { return m_component; }
    QString title() const;

protected:
    // Pasted text arrives with any line ends (CR LF from the add-in); the code has "\n".
    void insertFromMimeData(const QMimeData *source) override;

private:
    std::shared_ptr<vbsource::SourceComponent> m_component;
};

} // namespace tw::host
