/// The device browser's list: the service's collections of poetic devices, each a closed group.

import { useEffect, useState } from "react";

import type { DeviceCollections } from "../../contract";
import { useDeskApi } from "../../session";
import { VerdictGroup } from "../verdicts";

export const DEVICES_FAILED_SENTENCE = "Couldn't load the devices — try again in a moment.";

export interface DeviceListProps {
  onOpen: (slug: string) => void;
}

export function DeviceList({ onOpen }: DeviceListProps) {
  const api = useDeskApi();
  const [collections, setCollections] = useState<DeviceCollections["collections"] | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let shown = true;
    api.getCraftCollections().then(
      (reply) => {
        if (shown) setCollections(reply.collections);
      },
      () => {
        if (shown) setFailed(true);
      },
    );
    return () => {
      shown = false;
    };
  }, [api]);

  if (failed) {
    return (
      <p className="error-line" role="alert">
        {DEVICES_FAILED_SENTENCE}
      </p>
    );
  }
  return (
    <div className="device-list">
      {(collections ?? []).map((collection) => (
        <VerdictGroup key={collection.key} label={collection.label} count={collection.devices.length}>
          <ul className="device-list__devices">
            {collection.devices.map((device) => (
              <li key={device.slug}>
                <button type="button" className="text-button" onClick={() => onOpen(device.slug)}>
                  {device.name}
                </button>
              </li>
            ))}
          </ul>
        </VerdictGroup>
      ))}
    </div>
  );
}
