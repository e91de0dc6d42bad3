/*
 * Builds listings as text: format_listing starts from listing_head and adds each row with a line
 * feed, so without rows the head stands alone.
 */
#include "support/listing_text.h"

namespace brelquin {

std::string listing_head(const std::string& id) {
  return "[info] Available formats for " + id +
         ":\n"
         "ID  EXT   RESOLUTION | FILESIZE\n"
         "--------------------------------\n";
}

std::string format_listing(const std::vector<std::string>& rows, const std::string& id) {
  std::string listing = listing_head(id);
  for (const std::string& row : rows) listing += row + "\n";
  return listing;
}

}  // namespace brelquin
