/*
 * Passes the command line to app::sub_Main and exits with its result.
 */
#include "app/bmZOZE.h"

int main(int argc, char** argv)
{
    return app::sub_Main(argc, argv);
}
