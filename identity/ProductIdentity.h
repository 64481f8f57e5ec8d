// The running edition's identity: process-wide, filled once during start-up, then only read.
#pragma once

#include <cstdint>
#include <string>

struct UserNotices;

struct TProductIdentity {
    std::string DisplayName;
    std::string VersionText;
    std::string EditionKind;
    std::string WebsiteUrl;
    std::string OrderPageUrl;
    std::string SupportEmail;
};

extern int32_t EditionId;
extern TProductIdentity ProductIdentity;

// The text of the error box for an identifier the edition table does not list.
inline constexpr const char* kEditionNotFoundText = "Data file lost.  Please reinstall this Software.\n\rError code: app01";

// Fills ProductIdentity (all but VersionText) from EditionId. An unlisted identifier is shown in
// the error box, logged, and answered with a quit request; the other fields are filled all the same.
void LoadProductIdentity(const UserNotices& notices);
