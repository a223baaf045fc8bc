#pragma once

#include <QFrame>

class QLabel;
class QMovie;

namespace KX {

class MovieLabel;

// The reasons a conversion may have failed, one per paragraph; begins with a blank line.
QString MakeConvertFailedTip();

// Covers a courseware view while the service converts its file, or after it failed to.
class ConvertingPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ConvertingPanel(QWidget *parent = nullptr);

    // 0 converting, any other value failed.
    void SetState(int state);
    bool IsFailed() const { return m_failed; }

private:
    MovieLabel *m_movieLabel = nullptr;
    QLabel *m_tipLabel = nullptr;
    QLabel *m_detailLabel = nullptr;
    QMovie *m_movie = nullptr;
    bool m_failed = false;
};

} // namespace KX
