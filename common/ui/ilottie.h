#ifndef ILOTTIE_H
#define ILOTTIE_H

#include <QByteArray>
#include <QtPlugin>

namespace KX {

// An animation as the frame preparing thread sees it.
struct ILottie
{
    virtual int lastFrame() = 0;
    virtual int firstFrame() = 0;
    virtual QByteArray animationJson() = 0;

protected:
    // Never deleted through this interface.
    ~ILottie() = default;
};

} // namespace KX

Q_DECLARE_INTERFACE(KX::ILottie, "ILottie")

#endif // ILOTTIE_H
