#pragma once

#include "psingleton.h"

#include <QObject>

// Process-wide place for cached data; it holds nothing yet.
class PCacheManager : public QObject, public PSingleton<PCacheManager>
{
    Q_OBJECT
public:
    explicit PCacheManager(QObject *parent = nullptr);

    void uninitialize() override {}
};
