#pragma once

#include <QFrame>

class QLabel;

namespace KX {

// The tag at the sheet's top left that names the page shown.
class AnswerSheetNameView : public QFrame
{
    Q_OBJECT
public:
    explicit AnswerSheetNameView(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

private:
    QLabel *m_text;
};

} // namespace KX
