// The CF-e layout version chosen in the main window: it picks the schema files and what the cancellation
// document carries.
#pragma once

enum class LayoutCFe { V006, V007 };
