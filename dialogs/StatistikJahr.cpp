/*
 * Defines the one shared instance of the year, zero at start-up.
 */
#include "dialogs/StatistikJahr.h"

int32_t StatistikJahr = 0;
