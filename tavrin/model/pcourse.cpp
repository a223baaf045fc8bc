/*
 * Passes the parent to QObject; the base record starts default-constructed.
 */
#include "pcourse.h"

PCourse::PCourse(QObject *parent) : QObject(parent) {}
