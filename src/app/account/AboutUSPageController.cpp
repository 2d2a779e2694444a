/*
 * Shows the app version and keeps a panel of device and account identifiers hidden until quick
 * taps ask for it. Each tap on the button adds its time to one list, and the newest entry is
 * compared with the one four places before it. When they are close enough, the identifiers are
 * read at that moment, written into the panel and shown, and the list starts again.
 */
#include "app/account/AboutUSPageController.h"

#include "app/account/CurrentAccount.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/CryptoExtensions.h"
#include "app/foundation/ReportManager.h"
#include "app/widgets/UINodeUtils.h"

namespace ktplox {
namespace {

std::string Md5Hex(const std::string& text) { return CryptoExtensions::Hex(CryptoExtensions::MD5ToBytes(text)); }

}  // namespace

void AboutUSPageController::Start() {
    BasePageController::Start();
    if (engine::ui::Text* version = appVersionText.Get()) {
        version->SetText("当前版本:" + AppInstance::AppVersion());
    }
    ReportManager::Manager().ReportAction(ReportManager::Action::AboutUS);
    if (engine::ui::Button* button = aboutUsButton.Get()) {
        button->onClick.AddListener([self = engine::Ref<AboutUSPageController>(this)] {
            if (self) {
                self->OnAboutUsClick();
            }
        });
    }
    UINodeUtils::UpdateNodeActiveForComponent(idText.Get(), false);
}

void AboutUSPageController::OnAboutUsClick() {
    _clickTimes.push_back(AppInstance::CurrentTimestampInMillseconds());
    // The span runs from the fifth-last tap to the newest: taps at 0, 700, 1400, 2100 and 2900 ms
    // give 2900 and reveal the panel, while a fifth tap at 3000 does not.
    if (_clickTimes.size() >= REVEAL_TAPS &&
        _clickTimes.back() - _clickTimes[_clickTimes.size() - REVEAL_TAPS] < REVEAL_WITHIN_MILLISECONDS) {
        ShowIdentifiers();
        _clickTimes.clear();
    }
}

void AboutUSPageController::ShowIdentifiers() {
    engine::ui::Text* text = idText.Get();
    if (!text) {
        return;
    }
    const std::string oaid = BridgeUtils::Oaid();
    const std::string androidId = BridgeUtils::AndroidId();
    text->SetText("Guid: " + AppInstance::Uid() + "\nOaid: " + oaid + "\nOaidMd5: " + Md5Hex(oaid) +
                  "\nAndroidId: " + androidId + "\nAndroidMd5: " + Md5Hex(androidId) +
                  "\nUid: " + CurrentAccount::UserId());
    text->node().SetActive(true);
}

}  // namespace ktplox
