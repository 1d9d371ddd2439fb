// Every caption of the add-in's dialogs fits the control that the dialog's twips give it, with
// the font the dialogs use: nothing touches a button's frame, wraps out of a label or clips.
#include "../insert/InsertCodeFixture.h"

#include "data/StarterBlocks.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

namespace tw::test {
namespace {

const QString kEditor = QStringLiteral("frmCodeBlocks");
const QString kOptions = QStringLiteral("frmOptions");
const QString kPicker = QStringLiteral("frmGetPath");
const QString kAbout = QStringLiteral("frmAbout");

QString describe(const QWidget &control, const QString &text, const QRect &room,
                 const QRect &needed)
{
    return QStringLiteral("%1 \"%2\" needs %3x%4 at (%5,%6), has %7x%8 at (%9,%10)")
        .arg(control.objectName(), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(needed.left())
        .arg(needed.top())
        .arg(room.width())
        .arg(room.height())
        .arg(room.left())
        .arg(room.top());
}

// The room a control gives its caption, measured as the control draws it: a command button
// wraps its caption centred inside the style's frame, a check box or option button draws one
// line beside its indicator, a label wraps inside its margins, a frame's title sits on its top
// edge. The access key's "&" takes no room.
std::optional<QString> doesNotFit(const QWidget &control)
{
    const QFontMetrics metrics = control.fontMetrics();
    const QStyle *style = control.style();
    QString text;
    QRect room;
    int flags = 0;

    if (const auto *button = qobject_cast<const QPushButton *>(&control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.features =
            button->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
        text = option.text;
        // Across, the caption keeps the clearance that the style's own size hint gives a
        // button's text (its frame and margin), so that no caption touches the frame.
        const int clearance = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button) +
                              style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2;
        room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                   .intersected(button->rect().adjusted(clearance, 0, -clearance, 0));
        flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    } else if (qobject_cast<const QCheckBox *>(&control) != nullptr ||
               qobject_cast<const QRadioButton *>(&control) != nullptr) {
        const auto *box = static_cast<const QAbstractButton *>(&control);
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        text = option.text;
        room = style->subElementRect(qobject_cast<const QCheckBox *>(box) != nullptr
                                         ? QStyle::SE_CheckBoxContents
                                         : QStyle::SE_RadioButtonContents,
                                     &option, box);
        flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    } else if (const auto *label = qobject_cast<const QLabel *>(&control)) {
        text = label->text();
        const int margin = label->margin();
        room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        if (label->indent() > 0)
            room.setLeft(room.left() + label->indent());
        flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    } else if (const auto *frame = qobject_cast<const QGroupBox *>(&control)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.textAlignment = frame->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.lineWidth = 1;
        text = option.text;
        // The title's place as the style lays it out; it must lie inside the frame and hold
        // the whole title.
        const QRect place =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        room = frame->rect().intersected(place);
        flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        if (text.isEmpty())
            return std::nullopt;
        const QRect needed = metrics.boundingRect(place, flags, text);
        if (room.contains(needed) && room == place)
            return std::nullopt;
        return describe(control, text, room, needed);
    } else {
        return std::nullopt;
    }
    if (text.isEmpty())
        return std::nullopt;
    const QRect needed = metrics.boundingRect(room, flags, text);
    if (room.contains(needed))
        return std::nullopt;
    return describe(control, text, room, needed);
}

// Window titles are not checked: the window manager draws them in a font of its own.
void expectCaptionsFit(QWidget &window)
{
    SCOPED_TRACE(window.objectName().toStdString());
    SCOPED_TRACE(QStringLiteral("font %1, %2 px")
                     .arg(QFontInfo(window.font()).family())
                     .arg(QFontInfo(window.font()).pixelSize())
                     .toStdString());
    QStringList problems;
    int checked = 0;
    for (const QWidget *control : window.findChildren<QWidget *>()) {
        if (!control->isVisibleTo(&window))
            continue;
        ++checked;
        if (const std::optional<QString> problem = doesNotFit(*control))
            problems.append(*problem);
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(problems, QStringList());
}

// The add-in on the starter library, as a user first meets it.
class DialogCaptions : public InsertCodeFixture
{
protected:
    DialogCaptions()
    {
        for (const CodeBlock &block : starterBlocks())
            library.add(block);
        fake.drives.list = {{QStringLiteral("/"), QString()}};
        fake.drives.current = QDir::cleanPath(library.setting());
    }
};

// The parameters dialog of every starter block, with its parameters' names.
TEST_F(DialogCaptions, InsertCodeAndTheParametersOfEveryStarterBlock)
{
    const auto blocks = int(starterBlocks().size());
    for (int i = 0; i < blocks; ++i) {
        driver.on(kCodeSel, [i](QWidget &w) {
            if (i == 0)
                expectCaptionsFit(w);
            choose(w, i);
        });
        driver.on(kPars, [](QWidget &w) {
            expectCaptionsFit(w);
            ModalDriver::click(w, QStringLiteral("btnComm(2)"));
        });
        insertCode();
    }
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(DialogCaptions, CodeBlocksEditor)
{
    driver.on(kEditor, [](QWidget &w) {
        expectCaptionsFit(w);
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    host.click(kTitle, QStringLiteral("CodeBlocks..."));
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(DialogCaptions, OptionsAndTheFolderPicker)
{
    driver.on(kOptions, [](QWidget &w) {
        expectCaptionsFit(w);
        ModalDriver::click(w, QStringLiteral("btnBrowse"));
    });
    driver.on(kPicker, [](QWidget &w) {
        expectCaptionsFit(w);
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    driver.on(kOptions, [](QWidget &w) {
        expectCaptionsFit(w); // the path the picker gave
        ModalDriver::click(w, QStringLiteral("btnComm(1)"));
    });
    host.click(kTitle, QStringLiteral("Options..."));
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(DialogCaptions, About)
{
    driver.on(kAbout, [](QWidget &w) {
        expectCaptionsFit(w);
        ModalDriver::click(w, QStringLiteral("btnComm"));
    });
    host.click(kTitle, QStringLiteral("About..."));
    EXPECT_EQ(driver.pending(), 0u);
}

} // namespace
} // namespace tw::test
