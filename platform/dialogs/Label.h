#pragma once

#include <QLabel>

namespace tw {

// A label control. Its caption is kept exactly as set; line breaks written as carriage return
// and line feed show as lines.
class Label final : public QLabel
{
    Q_OBJECT

public:
    explicit Label(QWidget *parent = nullptr);

    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption);

private:
    QString m_caption;
};

} // namespace tw
