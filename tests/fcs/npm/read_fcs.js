// Reads one FCS file with the npm package "fcs" and prints its header offsets, its TEXT pairs in
// file order and every event's values as JSON (numbers as read: float32 values made doubles).
"use strict";
const fs = require("fs");
const FCS = require("fcs");

const file = process.argv[2];
const fcs = new FCS({ dataFormat: "asNumber", eventsToRead: -1, groupBy: "byEvent" },
                    fs.readFileSync(file));
const text = Object.keys(fcs.text).map((k) => [k, fcs.text[k]]);
process.stdout.write(JSON.stringify({
  header: fcs.header,
  text: text,
  events: fcs.dataAsNumbers || [],
}));
