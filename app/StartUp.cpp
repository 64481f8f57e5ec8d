// The fixed order of the start-up steps; each step's own unit says how it works.
#include "app/StartUp.h"

#include "identity/EditionCycle.h"
#include "identity/ProductIdentity.h"
#include "log/RunLog.h"
#include "log/SystemInfo.h"
#include "platform/AppFolder.h"
#include "platform/FileError.h"
#include "platform/UserNotices.h"
#include "settings/DataIni.h"
#include "settings/DebugIni.h"
#include "settings/VersionIni.h"

using platform::AppFile;
using platform::UserNotices;
using runlog::WriteLogOrReport;

namespace {

// A settings file that cannot be read or written is shown to the user; the start goes on.
template <typename Step, typename Result>
Result OrReported(const UserNotices& notices, Result fallback, Step step)
{
    // Result is deduced from the fallback alone, so the fallback's type decides what the caller
    // gets back. Only FileError is caught here; any other exception leaves the start-up sequence.
    try {
        return step();
    } catch (const platform::FileError& error) {
        notices.showError(error.what());
        return fallback;
    }
}

}  // namespace

void app::RunStartUpSequence(const UserNotices& notices)
{
    // The reporter is in place before the first log call, OpenLog included.
    runlog::SetLogErrorReporter(notices.showError);
    OpenLog("record.log");
    WriteLogOrReport("----------------Start Run Software.----------------");
    // The true is a placeholder, since OrReported must return something; the result is dropped.
    OrReported(notices, true, [] {
        RunEditionCycle(AppFile(settings::kDebugIniName), AppFile(settings::kDataIniName));
        return true;
    });
    WriteLogOrReport("Load Software Number");
    // Read after the edition cycle, which works on the same data file, so that the number is the
    // one the cycle left there.
    EditionId = OrReported(notices, settings::kDefaultEditionId, [] {
        return settings::ReadEditionId(AppFile(settings::kDataIniName), settings::kDataIniSection, settings::kDataIniKey,
                                       settings::kDefaultEditionId);
    });
    // The std::string around the default makes Result a string that owns its text.
    ProductIdentity.VersionText = OrReported(notices, std::string(settings::kDefaultVersionText), [] {
        return settings::ReadIniString(AppFile(settings::kVersionIniName), settings::kVersionIniSection, settings::kVersionIniKey,
                                       settings::kDefaultVersionText);
    });
    LoadProductIdentity(notices);
    // The lambda reads ProductIdentity when it runs, so this step has to follow both the version
    // read and LoadProductIdentity.
    runlog::LogOrReport([] {
        LogSystemInfo(ProductIdentity.DisplayName, ProductIdentity.EditionKind, ProductIdentity.VersionText,
                      ProductIdentity.WebsiteUrl);
    });
}
