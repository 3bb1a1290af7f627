/*
 * Hands the command line to AppEntry::run and exits with its result.
 */
#include "App/AppEntry.h"

int main(int argc, char** argv)
{
    return AppEntry::run(argc, argv);
}
