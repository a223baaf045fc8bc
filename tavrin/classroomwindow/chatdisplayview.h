#pragma once

#include <QWidget>

namespace KX {

// Message list of the classroom chat. Also a QML type, so the chat's QML can use its names.
class ChatDisplayView : public QWidget
{
    Q_OBJECT
public:
    explicit ChatDisplayView(QWidget *parent = nullptr);
    ~ChatDisplayView() override;
};

} // namespace KX
