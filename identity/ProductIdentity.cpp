// LoadProductIdentity and the process-wide identity values.
#include "identity/ProductIdentity.h"

#include "BuildSettings.h"
#include "identity/EditionTable.h"
#include "log/RunLog.h"
#include "platform/UserNotices.h"

// Turns the process-wide EditionId into the texts of ProductIdentity, taking the name from the
// edition table and the rest from fixed text and build settings. EditionId has to be set before
// the call: left at 0, it still finds a name.
int32_t EditionId = 0;
identity::TProductIdentity ProductIdentity;

using runlog::WriteLogOrReport;

void LoadProductIdentity(const platform::UserNotices& notices)
{
    WriteLogOrReport("Product Name Id load data start");
    if (const char* name = identity::FindEditionName(EditionId)) {
        ProductIdentity.DisplayName = name;
    } else {
        notices.showError(identity::kEditionNotFoundText);
        WriteLogOrReport("No find software number.");
        notices.requestTermination();
    }
    ProductIdentity.EditionKind = "Normal";
    ProductIdentity.WebsiteUrl = build::WebsiteUrl;
    // Joined without a separator, so the base address must bring its own trailing slash.
    ProductIdentity.OrderPageUrl = std::string(build::WebsiteUrl) + "order.html";
    ProductIdentity.SupportEmail = build::SupportEmail;
    WriteLogOrReport("Product Name Id load data end");
}
