/*
 * Returns a fixed piece of CSS that adds to the console's base sheet and overrides parts of it.
 */
#include "console/console_layout.h"

namespace vx {

const char* ConsoleLayoutStyle() {
  // The narrow-screen block has to stay last: a media query adds no specificity, so .job-form
  // .field drops from two columns to one only because the later rule wins. [hidden] needs its
  // !important because display:grid on .job-form .field would otherwise beat the browser's own
  // rule for the hidden attribute.
  return R"(:focus-visible{outline:3px solid #2563eb;outline-offset:2px}
header a:focus-visible{outline-color:#9cc3ff}
header{flex-wrap:wrap;row-gap:.4em}nav{flex-wrap:wrap;row-gap:.4em}
main{box-sizing:border-box}pre.log,dd{overflow-wrap:anywhere}
.job-form .field{display:grid;grid-template-columns:16em minmax(0,24em);gap:.6em;align-items:center;margin:.4em 0}
.job-form .field input[type=text],.job-form .field select{width:100%;box-sizing:border-box}
.job-form .field span select{width:auto}.job-form .field span input{width:6em}
.job-form label.inline{margin:0 .4em}.job-form fieldset.weekdays{display:flex;flex-wrap:wrap;gap:.4em 1em}
.job-form fieldset.weekdays legend{font-weight:400;color:#5a6270}
[hidden]{display:none!important}
.admin-form{display:flex;flex-wrap:wrap;gap:.6em;align-items:center;margin:.5em 0}
.admin-form input{min-width:12em}
@media (max-width:700px){
header{gap:.6em;padding:.5em .8em}header a{margin-right:.8em}
table{display:block;overflow-x:auto;max-width:100%}main{padding:.6em}.panel{padding:.6em .7em}h1.job-title{margin:.5em .6em 0}
.value{grid-template-columns:minmax(0,1fr);gap:.2em}.value label{overflow-wrap:anywhere}
.job-form .field{grid-template-columns:minmax(0,1fr);gap:.2em}
.admin-form input{min-width:0;flex:1}
dl{grid-template-columns:minmax(0,max-content) minmax(0,1fr)}
body.login form{min-width:0;width:100%}
}
)";
}

}  // namespace vx
