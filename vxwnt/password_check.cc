/*
 * Checks a password by running PAM's authentication and then its account check, with Converse
 * answering PAM's prompts from the caller's password.
 */
#include "vxwnt/password_check.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>

namespace vxwnt {
namespace {

// Answers every hidden-input prompt with the password; anything else gets an
// empty answer. PAM frees the answers.
int Converse(int count, const struct pam_message** messages, struct pam_response** responses,
             void* data) {
  const std::string& password = *static_cast<const std::string*>(data);
  // Zeroed memory leaves a null answer for messages that are not prompts. calloc and strdup are
  // needed because PAM releases the answers with free.
  auto* answers = static_cast<pam_response*>(calloc(count, sizeof(pam_response)));
  if (answers == nullptr) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    int style = messages[i]->msg_style;
    if (style == PAM_PROMPT_ECHO_OFF) answers[i].resp = strdup(password.c_str());
    if (style == PAM_PROMPT_ECHO_ON) answers[i].resp = strdup("");
  }
  *responses = answers;
  return PAM_SUCCESS;
}

}  // namespace

bool CheckPassword(const std::string& user, const std::string& password, std::string* error) {
  struct pam_conv conversation = {Converse, const_cast<std::string*>(&password)};
  pam_handle_t* handle = nullptr;
  int rc = pam_start(kPamService, user.c_str(), &conversation, &handle);
  if (rc != PAM_SUCCESS) {
    *error = "PAM cannot start";
    return false;
  }
  rc = pam_authenticate(handle, PAM_SILENT);
  // Asked only once the password is accepted, so an expired account still fails here.
  if (rc == PAM_SUCCESS) rc = pam_acct_mgmt(handle, PAM_SILENT);
  // Fetched before pam_end, which destroys the handle the text is looked up with.
  if (rc != PAM_SUCCESS) *error = pam_strerror(handle, rc);
  pam_end(handle, rc);
  return rc == PAM_SUCCESS;
}

}  // namespace vxwnt
