#include "ctl/job_edit_commands.h"
