/*
 * Hands the parent to QObject and does no other work.
 */
#include "pcachemanager.h"

PCacheManager::PCacheManager(QObject *parent) : QObject(parent) {}
