#include "ctl/check_command.h"
