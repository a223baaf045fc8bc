#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The error line and the signing-in state that the sign-in pages share: an icon and a text,
// right-aligned and hidden until there is an error, and a login button that reads "logging in"
// while the page waits for the service.
class PLoginPageTip
{
public:
    // Makes the two labels as children of page; the caller adds layout() to the page's layout.
    explicit PLoginPageTip(QWidget *page);

    QHBoxLayout *layout() const { return m_line; }
    QLabel *icon() const { return m_icon; }
    QLabel *detail() const { return m_detail; }

    void showError(const QString &text);
    void hideError();

    // While signing in the page takes no input and the button says so.
    static void setSigningIn(QWidget *page, QPushButton *loginButton, bool signingIn);

private:
    QHBoxLayout *m_line = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_detail = nullptr;
};
