// SPDX-License-Identifier: GPL-3.0-or-later
// What the options dialog says of the master's endgame databases while they
// are made, in the player's language.
#pragma once

#include "dialogs/form_opt.h"
#include "engine/egdb.h"

namespace quarnel::app {

dialogs::TFormOpt::EndgamesStatus EndgamesStatus(const engine::egdb::Builder& builder);

}  // namespace quarnel::app
