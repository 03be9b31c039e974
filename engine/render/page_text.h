// The page-text record lives with the text extraction.
#pragma once

#include "engine/render/text/page_text.h"
