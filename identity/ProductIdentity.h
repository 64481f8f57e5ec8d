// The running edition's identity: process-wide, filled once during start-up, then only read.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
struct UserNotices;
}

namespace identity {

struct TProductIdentity {
    std::string DisplayName;
    std::string VersionText;
    std::string EditionKind;
    std::string WebsiteUrl;
    std::string OrderPageUrl;
    std::string SupportEmail;
};

// The text of the error box for an identifier the edition table does not list.
inline constexpr const char* kEditionNotFoundText = "Data file lost.  Please reinstall this Software.\n\rError code: app01";

}  // namespace identity

extern int32_t EditionId;
extern identity::TProductIdentity ProductIdentity;

// Fills ProductIdentity (all but VersionText) from EditionId. An unlisted identifier is shown in
// the error box, logged, and answered with a quit request; the other fields are filled all the same.
void LoadProductIdentity(const platform::UserNotices& notices);
