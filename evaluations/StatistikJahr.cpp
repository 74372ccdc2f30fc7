/*
 * Defines one global integer, 0 until other code sets it.
 */
#include "evaluations/StatistikJahr.h"

int32_t StatistikJahr = 0;
