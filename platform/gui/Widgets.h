#pragma once

// The forms' controls, for a form that builds them all.
#include "platform/gui/BitBtn.h"
#include "platform/gui/ButtonEdit.h"
#include "platform/gui/CaptionStrip.h"
#include "platform/gui/Edit.h"
#include "platform/gui/FileEdit.h"
#include "platform/gui/FolderEdit.h"
#include "platform/gui/FormFont.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/NumericEdit.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/RadioGroup.h"
#include "platform/gui/ShowPainted.h"
#include "platform/gui/TabOrder.h"
