/*
 * Gives the launch and quit hooks empty bodies, so calling them does nothing.
 */
#include "AppDelegate.h"

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

void AppDelegate::applicationDidFinishLaunching() {}

void AppDelegate::applicationWillTerminate() {}
