#include "ctl/plan_command.h"
