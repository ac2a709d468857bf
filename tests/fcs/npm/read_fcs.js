// Reads FCS files with the npm package "fcs" and prints, for each file named on the command
// line, its header offsets, its TEXT pairs in file order and every event's values as JSON
// (numbers as read: float32 values made doubles).
"use strict";
const fs = require("fs");
const FCS = require("fcs");

const results = process.argv.slice(2).map((file) => {
  const fcs = new FCS({ dataFormat: "asNumber", eventsToRead: -1, groupBy: "byEvent" },
                      fs.readFileSync(file));
  return {
    header: fcs.header,
    text: Object.keys(fcs.text).map((k) => [k, fcs.text[k]]),
    events: fcs.dataAsNumbers || [],
  };
});
process.stdout.write(JSON.stringify(results));
